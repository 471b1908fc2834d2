// The send path: everything the editor sends to the instrument goes through the
// current output port's SendBatch and RequestQueue.
#pragma once

#include "param_model.h"
#include "tav_device.h"

// The chosen MIDI output port, or null.
extern CtavDeviceI* currentMidiOut;
// Raised by any send that could not queue or send; the editor's glue clears it.
extern int linkSendFailed;

enum ToneSection { kSectionLfo, kSectionOsc, kSectionFilter, kSectionAmp, kSectionModLfo };
enum Effect { kEffectDistortion, kEffectFlanger, kEffectDelay, kEffectReverb };

// One change from a widget, the action list or the editor.
void sendParameter(int32_t value, int32_t category, int32_t id);
void sendNote(int32_t kind, int32_t note, int32_t velocity);
void sendAllNotesOff();
// Appends one section message of tone 1-3; LFO, filter and amp take useDefault.
void sendToneSection(int section, const ParamImage* image, int tone, int useDefault);
// LFO, filter or amp of a tone: on from the current image, off from the default image.
void sendToneSwitch(int section, int tone, int on);
// The effect's type or switch and the controls of its current type, then a flush.
void sendEffectSettings(int effect, const ParamImage* image);
void sendPatchImage(const ParamImage* image, int withArpeggio);
// Copies tone from onto tone to (1-3) in the current image, and sends the result.
void toneCopy(int from, int to, int send);
// A fixed command or data request into the RequestQueue.
void sendFixedCommand(int32_t idOrDestination, int32_t commandOrCategory);
void flushParameterSends();
void flushRequests();
void sendIdentityRequest();
void setSendDelayFast();
void setSendDelayNormal();

// Value conversions of the send path (clamped to their tables).
int32_t sendPitchCurve(int32_t pitch);
int32_t sendDetuneCurve(int32_t detune);
int32_t sendRateSyncCurve(int32_t rate);
