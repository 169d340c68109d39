call Cutter.Pause
expect time_scale == 0
expect listener.volume == 0
frames 60
call Cutter.Back
expect time_scale == 1
call Cutter.ArrowVisibility /Canvas/ArrowSlider
set listener.paused true
set steering.wheel false
