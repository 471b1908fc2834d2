// One plugged unit on the stand-in's bus.
#pragma once

namespace simusb {
class SimUsbUnit;
}

namespace iokitsim {

struct Bus {
    simusb::SimUsbUnit* unit;
    bool removed = false;
};
void busAdd(Bus* bus);
void busRemove(Bus* bus);

}  // namespace iokitsim
