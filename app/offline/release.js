// klvr-update-check module: the release number of this document, from the build's configuration.
var KLVR_VERSION = KLVR_CONFIG.version;
