// Texts for the stream-attribute codes of AVCHD clips; "unknown" for any other code.
#pragma once

const char* avchdVideoFormat2String(unsigned code);
const char* avchdFrameRate2String(unsigned code);
const char* avchdAspectRatio2String(unsigned code);
const char* avchdAudioPresentationType2String(unsigned code);
const char* avchdSamplingFrequency2String(unsigned code);
