// Module main.
