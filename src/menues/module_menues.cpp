// Module menues.
