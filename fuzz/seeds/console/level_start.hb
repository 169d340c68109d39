# the splash loads first; skip ahead to the level selection
load LevelSelection
frames 1
expect Cutter.startingLvl == true
pref set LevelUnlocked 2
call MenuManager.OnClickLevel 3
seconds 3.5
expect scene == "Level1"
expect pref.int.LevelNumber == 3
expect pref.int.Simul == 0
frames 2
expect events contains "Start3"
expect Cutter.runTimer == false
press /Canvas/Instructions/"Level 3"/Ok
expect Cutter.runTimer == true
