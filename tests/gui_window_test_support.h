// Test-only: the toolkit's test screen on a window of the design size, with the queues its
// widgets send into.
#pragma once

#include "app_state.h"
#include "os_window.h"
#include "queues.h"
#include "sim_desktop_test_support.h"
#include "test_screen.h"

#include <gtest/gtest.h>

class ScreenWindowTest : public simtest::Desktop {
protected:
    // After startSystem.
    void openScreenWindow() {
        window =
            system.createWindow(TEXT("gui"), 0, 0, kDesignWidth, kDesignHeight, 0, 0, kDesignWidth,
                                kDesignHeight, 0, kContextDisplayList, 0, 0, 0, 0);
        ASSERT_NE(window, nullptr);
        window->makeCurrent();
        commandQueue = new WemQue();
        outgoingParamQueue = new midiQ();
    }
    // After the screen is closed; ends the system too.
    void closeScreenWindow() {
        delete commandQueue;
        delete outgoingParamQueue;
        commandQueue = nullptr;
        outgoingParamQueue = nullptr;
        system.destroyWindow(window);
        endSystem();
    }

    CosWinWin32* window = nullptr;
    CwemUIGuiTest screen;
};
