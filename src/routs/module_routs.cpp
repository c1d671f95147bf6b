// Module routs.
