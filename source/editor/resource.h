// Ids of the editor's resource script, editor.rc.
#define IDD_COMMENT 101
#define IDD_MIDI_SETTING 102
#define IDD_AUDIO_SETTING 103

#define IDC_COMMENT_TEXT 1001
#define IDC_MIDI_INPUT 1002
#define IDC_MIDI_OUTPUT 1003
#define IDC_AUDIO_INPUT 1002
#define IDC_DRIVER_MME 1003
#define IDC_DRIVER_ASIO 1004

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
