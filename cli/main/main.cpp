#include <cstdio>

#include "cli/commands.h"

int main(int argc, char** argv) { return burs::cli::run(argc, argv, stdin, stdout, stderr); }
