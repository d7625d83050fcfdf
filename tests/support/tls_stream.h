// TLS for the loopback test servers: one key and self-signed certificate for 127.0.0.1 per
// test program, and a connection that talks in the clear until it is told to start TLS.
#pragma once

#include <string>

typedef struct ssl_st SSL;

namespace test_support {

// The certificate's PEM file: a client that trusts it reaches the test servers over TLS.
const std::string& test_ca_file();

// A name of the loopback address that the certificate holds besides 127.0.0.1. Unlike 127.0.0.1
// and "localhost", libcurl's jar does not count it as secure over plain http.
inline constexpr const char* kTlsHostName = "tls.localhost";

class Stream {
 public:
  explicit Stream(int fd);
  ~Stream();  // closes the socket
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Runs the server side of the handshake. False when the client did not complete it.
  bool start_tls();
  bool secure() const { return ssl_ != nullptr; }

  // Waits up to 50 ms for data; appends what came. False when the peer closed or broke.
  // Sets `idle` when nothing came in that time.
  bool receive(std::string& into, bool& idle);
  bool send_all(const std::string& data);

  // Every byte that arrived before TLS began (all of them when it never did), as it arrived.
  const std::string& cleartext() const { return cleartext_; }

 private:
  int fd_;
  SSL* ssl_ = nullptr;
  std::string cleartext_;
};

}  // namespace test_support
