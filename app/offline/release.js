// klvr-update-check module: the release number of this document.
var KLVR_VERSION = '2.1.3';
