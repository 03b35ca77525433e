// versions: 6 7 8
// expect: 5
// expect: A
// expect: 66
// expect: 3
// expect: cde
// expect: number
// expect: 3
// expect: true
// expect: ok
// expect: 50
// expect: loaded
// expect: after
// The built-ins that have actions of their own, against what Flash gives.
trace(int(5.7));
trace(chr(65));
trace(ord("B"));
trace(length("abc"));
trace(substring("abcdef", 3, 3));
trace(typeof getTimer());
var r = random(4);
trace(r >= 0 && r < 4 ? 3 : r);
trace(eval("r") == r);
var name = "o" + "k";
set_ok = "ok";
trace(eval("set_" + name));
setProperty("", _xscale, 50);
trace(getProperty("", _xscale));
ifFrameLoaded (1) {
    trace("loaded");
}
trace("after");
