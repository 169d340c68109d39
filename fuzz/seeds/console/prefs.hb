pref set audio1 "of\"f\\ \n\t"
pref get audio1
pref set LevelNumber -2147483648
expect pref.text."a key" == ""
load #3
load "Main Menu"
echo hello   world
help
log
events
plays
intents
opened
