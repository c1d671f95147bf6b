// Module game.
