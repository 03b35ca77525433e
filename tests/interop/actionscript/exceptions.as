// versions: 7 8
// try, catch, finally and throw.
function risky(v) {
    if (v < 0) throw "negative";
    return v;
}
try { trace(risky(1)); trace(risky(-1)); trace("not here"); } catch (e) { trace("caught " + e); }
try { trace("try"); } finally { trace("finally"); }
function withFinally() {
    try { return "from try"; } finally { trace("finally runs"); }
}
trace(withFinally());
try {
    try { throw {code: 42}; } catch (inner) { trace("inner " + inner.code); throw "again"; } finally { trace("inner finally"); }
} catch (outer) { trace("outer " + outer); }
var err = new Error("bad thing");
try { throw err; } catch (x) { trace(x.message); trace(x === err); }
var i = 0;
while (i < 3) {
    try { i++; if (i == 2) throw i; trace("ok " + i); } catch (n) { trace("threw " + n); }
}
