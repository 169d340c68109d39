drive /Tractor throttle=1
seconds 2
drive /Tractor brake=1
expect /Tractor.speed < 30
enter /Field/Zone from=/Tractor
enter tag:Cutter tag=Wheat layer=9
expect LevelCompleteManager.i == 1
leave /Field/Zone from=/Tractor
get /Tractor.vehicle
set /Tractor.position (1, 0.5, -2)
set /Tractor.rotation (0, 0.7071, 0, 0.7071)
expect /Tractor.rotation ~= (0, 0.7071, 0, 0.7071)
set Cutter.Arrows[2] /Arrows/A3
get tag:"Water Tank"#2.children.count
