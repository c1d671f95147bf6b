// Module platform.
