// versions: 6 7 8
// Branches and loops.
for (var i = 0; i < 5; i++) {
    if (i == 1) continue;
    if (i == 4) break;
    trace("for " + i);
}
var j = 3;
while (j > 0) { trace("while " + j); j--; }
var k = 0;
do { trace("do " + k); k++; } while (k < 2);
do { trace("once"); } while (false);
for (var p = 0; p < 3; p++) {
    for (var q = 0; q < 3; q++) {
        if (q == p) continue;
        if (q > 1) break;
        trace(p + "," + q);
    }
}
function kind(v) {
    switch (v) {
        case 1: return "one";
        case "1": return "text one";
        case 2:
        case 3: return "two or three";
        default: return "other";
        case 4: return "four";
    }
}
trace(kind(1)); trace(kind("1")); trace(kind(3)); trace(kind(4)); trace(kind(9));
var log = "";
switch (2) {
    case 1: log += "a";
    case 2: log += "b";
    case 3: log += "c"; break;
    case 4: log += "d";
}
trace(log);
switch (7) { case 1: trace("no"); }
trace("after");
var obj = {b: 2, a: 1, c: 3};
var names = [];
for (var key in obj) names.push(key + "=" + obj[key]);
names.sort();
trace(names.join(" "));
var total = 0;
for (var m in obj) { if (m == "b") continue; total += obj[m]; }
trace(total);
var found = "";
for (var r in obj) { if (obj[r] == 2) { found = r; break; } }
trace(found);
for (var outer = 0; outer < 2; outer++) {
    for (var inner in obj) { if (inner == "a") continue; }
    trace("outer " + outer);
}
var w = 0;
while (true) { w++; if (w > 3) break; }
trace(w);
if (w == 4) trace("four"); else trace("not four");
if (w != 4) { trace("no"); } else if (w > 3) { trace("else if"); } else { trace("else"); }
function firstAbove(o, limit) {
    for (var name in o) {
        for (var again in o) {
            if (o[name] > limit && again == name) return name;
        }
    }
    return "none";
}
trace(firstAbove(obj, 2)); trace(firstAbove(obj, 5)); trace(firstAbove({z: 9}, 1) + firstAbove({}, 1));
