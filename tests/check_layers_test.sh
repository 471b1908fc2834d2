#!/usr/bin/env bash
# The layer check against a small planted tree: it names every kind of breach, leaves test
# code and the Mac side's POSIX alone, and passes a clean tree.
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{source/common,drivers/windows/kernel,drivers/mac/kext,platform/win32/sim,sim/usb}
touch "$tree/platform/win32/sim/win32_sim.h" "$tree/sim/usb/usb_unit.h"
cat > "$tree/source/common/bad.cpp" <<'X'
#include <windows.h>
#include "win32_sim.h"
#include <usb_unit.h>
#include <unistd.h>
#if defined(_MSC_VER)
#endif
const char* d = getenv("KZ_WIN32_HEADLESS");
X
printf '#include <win32_sim.h>\n#include <unistd.h>\n' > "$tree/source/common/bad_test.cpp"
printf '#include <wdm.h>\n#include <stdint.h>\n#ifdef KXWM_MODEL_1127\n#endif\n' \
  > "$tree/drivers/windows/kernel/good.cpp"
printf '#include <IOKit/IOService.h>\n#include <unistd.h>\n#include <sys/types.h>\n#include <X11/Xlib.h>\n' \
  > "$tree/drivers/mac/kext/mac.cpp"

out=$(KZ_LAYER_CHECK_TOP=$tree bash "$check" 2>&1)
status=$?
want="layer check: source/common/bad.cpp:2: includes the test-control or simulated-world header win32_sim.h
layer check: source/common/bad.cpp:3: includes usb_unit.h, which only tests, tools and stand-ins see
layer check: source/common/bad.cpp:4: includes unistd.h, a header of the Linux build
layer check: source/common/bad.cpp:5: branches on the stand-in (_MSC_VER)
layer check: source/common/bad.cpp:7: uses the stand-in's KZ_WIN32_HEADLESS
layer check: drivers/mac/kext/mac.cpp:4: includes X11/Xlib.h, a header of the Linux build
layer check: 6 problem(s)"
got=$(sort <<< "$out")
if [ "$status" -eq 0 ] || [ "$got" != "$(sort <<< "$want")" ]; then
  echo "planted tree: status $status, got:"; echo "$out"; exit 1
fi

rm "$tree/source/common/bad.cpp" "$tree/drivers/mac/kext/mac.cpp"
if ! KZ_LAYER_CHECK_TOP=$tree bash "$check" > /dev/null 2>&1; then
  echo "a clean tree failed the check"; exit 1
fi
echo "the layer check finds what was planted"
