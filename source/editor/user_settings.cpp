#include "user_settings.h"

// The settings file is read and written by the file layer, which is not built
// yet: start-up runs on the defaults and nothing is saved.
int userSettingsLoad() { return 0; }
void userSettingsSave() {}
