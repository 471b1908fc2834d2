#pragma once

#include <IOKit/audio/IOAudioTypes.h>
