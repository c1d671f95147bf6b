// Module soundfx.
