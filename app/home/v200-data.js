// klvr-v200-logic module: the Ramadan card's copy of the city table, as [name, lat, lon, tz] rows
// taken from the one built-in table (CITIES), so the two can never differ.
var KLVR_CITIES200 = CITIES.map(function (c) {
  return [c.name, c.lat, c.lon, c.tz];
});
