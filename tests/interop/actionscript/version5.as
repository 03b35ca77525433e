// versions: 5 6 7 8
// What a version-5 movie can carry: functions (DefineFunction), loops,
// objects, switch through Equals2, > through a swapped Less2.
function gcd(a, b) { while (b != 0) { var t = b; b = a % b; a = t; } return a; }
trace(gcd(84, 36));
var squares = [];
for (var i = 1; i <= 5; i++) squares.push(i * i);
trace(squares.join(" "));
function grade(n) {
    switch (n) {
        case 1: return "low";
        case 2: return "mid";
        default: return "high";
    }
}
trace(grade(1) + grade(2) + grade(3));
trace(5 > 3); trace(3 > 5); trace(2 <= 2); trace(3 >= 4);
var o = {k: 1, j: 2};
var total = 0;
for (var name in o) total += o[name];
trace(total);
// (A function inside a function sees no locals of the outer one before
// version 6, unlike JavaScript: left out.)
function twice(f, v) { return f(f(v)); }
function addTen(v) { return v + 10; }
trace(twice(addTen, 22));
var n = 0;
do { n += 2; } while (n < 7);
trace(n);
