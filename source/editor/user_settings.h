// The per-user settings file "user".
#pragma once

int userSettingsLoad();
void userSettingsSave();
