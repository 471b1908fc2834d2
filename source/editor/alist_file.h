// The action-list file ".k3a": a fixed header (title, starting image, creator, date,
// note-log position) and three flat arrays (items, values, notes) that express the tree
// by indices. Versions 6 to 11 are read; version 11 is written.
#pragma once

#include <stdint.h>

#include "alist_doc.h"
#include "ruk_file.h"

const int32_t kAlistFileVersion = 11;
const int32_t kAlistOldestVersion = 6;
const uint32_t kAlistItemRecordBytes = 552;
const uint32_t kAlistValueRecordBytes = 220;
const uint32_t kAlistNoteRecordBytes = 16;
const uint32_t kAlistHeaderBytes = 3272;  // head, blocks A, B and C of version 11

// Writes the document to the file record's open stream. 0 when every byte was
// written; -1 otherwise (no stream, a failed write), and the document then keeps
// its modified mark, path and name.
int alistWriteFile(sAlist* doc, rukFile* file);
// A new document from a file read whole into the record, or null when the file
// is refused (wrong tag, an unknown version, a file shorter than its counts, an
// index outside its arrays); nothing stays allocated then.
sAlist* alistReadFile(rukFile* file);
