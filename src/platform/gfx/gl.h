#pragma once

// OpenGL ES 3.0 (WebGL 2 on the web build): no loader is needed.
#include <GLES3/gl3.h>
