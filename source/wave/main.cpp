/*
 * Passes the command line to waveMain, whose result becomes the exit code.
 */
#include "wave_services.h"

int main(int argc, char** argv) { return waveMain(argc, argv); }
