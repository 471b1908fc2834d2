// Test control of the OpenGL stand-in.
#pragma once

// Drops every rendering context, window surface and pixel format (the next call starts
// afresh); a context current on the calling thread is released first.
void glSimReset();
// Live rendering contexts (made by wglCreateContext and not deleted).
int glSimContextCount();
// Whether Mesa gave the stand-in a display (false: every context creation fails).
bool glSimAvailable();
