// Pending parts: what the navigator mode asks of the synthesizer screen, which is not
// built yet, as placeholders under the names its parts give. Each goes when its part lands.
#pragma once

class CwemUI;

// pending: the synthesizer screen's menu frame: lights a bank (0 preset, 1 user) and
// starts the connection check that the USB bank waits for.
void synthMenuSetBank(CwemUI* synth, int bank, int on);
void synthMenuStartConnectionCheck(CwemUI* synth);
// pending: the synthesizer screen marks the action-list window as open and its menu
// frame re-reads that state.
void synthMarkActionListOpen(CwemUI* synth);
