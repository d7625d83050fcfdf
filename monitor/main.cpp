/*
 * Starts the program by passing the command line to program_entry.
 */
#include "monitor/startup.h"

int main(int argc, char** argv) { return program_entry(argc, argv); }
