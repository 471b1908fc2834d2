// Test control of the scripting and alert stand-in: what each script answers, the scripts run,
// the alerts shown and the buttons the user presses.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace assim {

// The error number a script's run ends with (0: success); unset, every script succeeds.
using ScriptAnswer = std::function<int(const std::string& source)>;
void setScriptAnswer(ScriptAnswer answer);
std::vector<std::string> scripts();

struct Alert {
    std::string header, message;
    std::vector<std::string> buttons;  // default, alternate, other, as given
};
// The next alert is answered with this button (0 default, 1 alternate, 2 other); without an
// answer queued, the default button.
void pushAlertAnswer(int button);
std::vector<Alert> alerts();

void reset();

// The CPU subtype NXGetLocalArchInfo reports (3 unless set).
void setCpuSubtype(int subtype);

}  // namespace assim
