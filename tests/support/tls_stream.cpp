#include "tests/support/tls_stream.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/support/temp_dir.h"

namespace test_support {
namespace {

struct Identity {
  TempDir dir;
  // Members are set in declaration order, so dir exists before this name is formed from it.
  std::string cert_file = dir.file("loopback-ca.pem");
  SSL_CTX* context = nullptr;

  Identity() {
    // A write to a client that has gone must fail, not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) std::abort();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from one hour before now until seven days after.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, and the certificate is signed below with its own key.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const std::string names = std::string("IP:127.0.0.1,DNS:") + kTlsHostName;
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_subject_key_identifier, "hash"},
                              std::pair{NID_subject_alt_name, names.c_str()}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      if (!ext) std::abort();
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    if (X509_sign(cert, key, EVP_sha256()) == 0) std::abort();
    FILE* out = std::fopen(cert_file.c_str(), "w");
    if (!out || PEM_write_X509(out, cert) != 1) std::abort();
    std::fclose(out);
    context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate(context, cert) != 1 ||
        SSL_CTX_use_PrivateKey(context, key) != 1)
      std::abort();
    // The context holds its own references, so the local ones are released here.
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  ~Identity() { SSL_CTX_free(context); }
};

Identity& identity() {
  // Made on the first call from any server or test. Its destruction at program exit removes the
  // PEM file with its directory.
  static Identity made;
  return made;
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 50) > 0;
}

}  // namespace

const std::string& test_ca_file() {
  return identity().cert_file;
}

Stream::Stream(int fd) : fd_(fd) {
  // A client that stops in the middle of a handshake or a record must not hold the server.
  timeval limit{5, 0};
  // A recv, handshake or send that waits five seconds then fails instead of holding the server's
  // thread.
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

Stream::~Stream() {
  if (ssl_) {
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  close(fd_);
}

bool Stream::start_tls() {
  ssl_ = SSL_new(identity().context);
  SSL_set_fd(ssl_, fd_);
  if (SSL_accept(ssl_) == 1) return true;
  // Clears OpenSSL's error queue, so the failure does not surface in a later call on this thread.
  ERR_clear_error();
  return false;
}

bool Stream::receive(std::string& into, bool& idle) {
  idle = false;
  // Bytes OpenSSL already decrypted count as data, since they may have left the socket already.
  if (!(ssl_ && SSL_pending(ssl_) > 0) && !readable(fd_)) {
    idle = true;
    return true;
  }
  char chunk[16384];
  if (ssl_) {
    int got = SSL_read(ssl_, chunk, sizeof chunk);
    // WANT_READ, such as a record not yet complete, counts as still open; a close or any other
    // error ends the stream.
    if (got <= 0) return SSL_get_error(ssl_, got) == SSL_ERROR_WANT_READ;
    into.append(chunk, static_cast<size_t>(got));
    return true;
  }
  ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
  if (got <= 0) return false;
  // Only plain reads feed cleartext_, so it stops growing once TLS begins.
  cleartext_.append(chunk, static_cast<size_t>(got));
  into.append(chunk, static_cast<size_t>(got));
  return true;
}

bool Stream::send_all(const std::string& data) {
  size_t sent = 0;
  // A send may take only part of the data, so the loop resends the rest; a result of zero or less
  // returns false.
  while (sent < data.size()) {
    if (ssl_) {
      int n = SSL_write(ssl_, data.data() + sent, static_cast<int>(data.size() - sent));
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    } else {
      // MSG_NOSIGNAL keeps a client that has gone from raising SIGPIPE; on the TLS path, the
      // SIG_IGN set in Identity does that.
      ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
  }
  return true;
}

}  // namespace test_support
