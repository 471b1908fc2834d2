// The wave viewer with the KZ-03's audio output on its "KZ-03 Audio In" capture device (a
// 440 Hz sine on the left, 660 Hz on the right): what a person starts to see the viewer work
// without the instrument.
#include <wave_services.h>
#include <win32_wave_source.h>

int main(int argc, char** argv) {
    win32SimWaveKzSource();  // plugged in before the viewer lists its inputs
    return waveMain(argc, argv);
}
