#pragma once
// The one OpenGL ES 3.0 header for the desktop (Mesa's GLES) and the browser (WebGL2):
// the renderer uses nothing outside ES 3.0, so both builds share every line of it.
#include <GLES3/gl3.h>
