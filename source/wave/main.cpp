#include "wave_services.h"

#include "app_main.h"
#include "user_settings.h"

namespace {

void openViewer() { waveStartup(); }

}  // namespace

int main(int argc, char** argv) {
    static const AppProgram kViewer = {TEXT("WAVE"), openViewer, nullptr, 0,
                                       userSettingsSaveWavePart};
    return appMainWith(kViewer, argc, argv);
}
