# Build settings: the ad SDK key, the ad unit IDs and the store page address. The defaults
# are placeholders of the right form; a release build sets the real values. Their form is
# checked here, at configure time.
set(HB_AD_SDK_KEY "PLACEHOLDER-SDK-KEY-000000000000000000000000000000000000000000000000000000000000000000"
    CACHE STRING "Ad SDK key: 86 characters of letters, digits, '-' and '_'")
set(HB_INTERSTITIAL_AD_UNIT_ID "0000000000000001" CACHE STRING "Interstitial ad unit ID: 16 lower-case hex digits")
set(HB_BANNER_AD_UNIT_ID "0000000000000002" CACHE STRING "Banner ad unit ID: 16 lower-case hex digits")
set(HB_STORE_PAGE_ADDRESS "https://example.com/haybrook" CACHE STRING "Store page address used in the share text")

string(LENGTH "${HB_AD_SDK_KEY}" _hb_key_length)
if(NOT _hb_key_length EQUAL 86 OR NOT HB_AD_SDK_KEY MATCHES "^[A-Za-z0-9_-]+$")
  message(FATAL_ERROR "HB_AD_SDK_KEY must be 86 characters of letters, digits, '-' and '_' (got ${_hb_key_length})")
endif()
foreach(_hb_unit HB_INTERSTITIAL_AD_UNIT_ID HB_BANNER_AD_UNIT_ID)
  if(NOT ${_hb_unit} MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
    message(FATAL_ERROR "${_hb_unit} must be 16 lower-case hexadecimal digits (got '${${_hb_unit}}')")
  endif()
endforeach()
if(NOT HB_STORE_PAGE_ADDRESS MATCHES "^https://[^ \t\"\\\\]+$")
  message(FATAL_ERROR "HB_STORE_PAGE_ADDRESS must be an https address without spaces or quotes")
endif()
