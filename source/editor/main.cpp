/*
 * Hands the process arguments to appMain and returns its result as the exit code.
 */
#include "app_main.h"

int main(int argc, char** argv) { return appMain(argc, argv); }
