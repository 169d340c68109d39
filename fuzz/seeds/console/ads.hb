adnet fail 1 NetworkTimeout
frames 60
expect ads count "interstitial.load" >= 2
adnet close_after -1
call Cutter.Next
frames 5
expect ad_covering == true
adnet close
frames 1
expect ad_covering == false
adnet fill off
adnet latency 0.5
expect log lacks "couldn't"
