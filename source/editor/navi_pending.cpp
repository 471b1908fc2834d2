// Placeholders for what the navigator mode calls of the synthesizer screen (see the header).
#include "navi_pending.h"

#include "queues.h"

void screenPushCommand(int id, int argument) {
    if (id != 0 && commandQueue) wemQuePush(commandQueue, id, argument, 0);
}

void synthMenuSetBank(CwemUI*, int, int) {}
void synthMenuStartConnectionCheck(CwemUI*) {}
void synthMarkActionListOpen(CwemUI*) {}
