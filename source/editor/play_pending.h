// Pending parts: what replay and playback call of the action-list screen, its list panel
// and the synthesizer screen, which are not built yet, as placeholders under the names
// their parts give. Each goes when its part lands.
#pragma once

class CwemUI;
struct sAlist;

// Action-list screen: raises its view-dirty flag; requests one more refresh at the end
// of its next event; releases the PLAY button.
void alistRaiseViewDirty();
void alistRequestOneMoreRefresh();
void alistPlayButtonRelease();
// Action-list screen: points the TITLE and USER edit blocks at the document's title and
// creator (redrawing their areas) and puts the list back at its top.
void alistScreenShowDocument(sAlist* doc);
// List panel: brings a row into view.
void alistScrollToRow(int row);
// Synthesizer screen: one option of its view, and its frame mode.
void synthSetView(CwemUI* screen, int option, int value);
void synthSetFramesMode(CwemUI* screen, int mode);
