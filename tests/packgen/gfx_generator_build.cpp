// The picture generator is a program, not a library: the pieces the tests call directly are
// compiled into the test program here.
#include "../../tools/packgen/gfx/packwriter.cpp"
#include "../../tools/packgen/gfx/raster.cpp"
