// versions: 6 7 8
// Functions, closures, objects and their methods.
trace(early(2));
function early(x) { return x * 10; }
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
trace(fib(15));
function counter() {
    var count = 0;
    return function () { count++; return count; };
}
var c1 = counter(), c2 = counter();
c1(); c1();
trace(c1()); trace(c2());
var add = function (a, b) { return a + b; };
trace(add(2, 3));
function count() { return arguments.length; }
trace(count(1, 2, 3));
function Point(x, y) { this.x = x; this.y = y; }
Point.prototype.sum = function () { return this.x + this.y; };
Point.prototype.scale = function (f) { this.x *= f; this.y *= f; return this; };
var pt = new Point(3, 4);
trace(pt.sum()); trace(pt.scale(2).sum()); trace(pt.x);
trace(pt instanceof Point);
function noReturn() { var unused = 1; }
trace(noReturn() == undefined);
function outer(a) {
    function helper(b) { return a + b; }
    var r = helper(1);
    return r + helper(2);
}
trace(outer(10));
var o = {n: 5, get: function () { return this.n; }};
trace(o.get());
function apply(f, v) { return f(v); }
trace(apply(function (z) { return z * z; }, 9));
var fns = [];
for (var i = 0; i < 3; i++) fns.push(function (k) { return function () { return k; }; }(i));
trace(fns[0]() + fns[1]() + fns[2]());
function vars() { var s = ""; for (var t = 0; t < 3; t++) { s += t; } return s; }
trace(vars());
var arr = [3, 1, 2];
arr.sort(function (a, b) { return a - b; });
trace(arr.join("-"));
trace("Hello".toUpperCase() + " " + "abcdef".substr(2, 3) + " " + "a,b".split(",").length);
trace([1, 2, 3].length + [].length);
var nested = {inner: {deep: [10, 20]}};
trace(nested.inner.deep[1]);
delete nested.inner;
trace(nested.inner == undefined);
var scope = {a: 1, b: 2};
with (scope) { trace(a + b); a = 5; }
trace(scope.a);
function swap(pair) { var t = pair[0]; pair[0] = pair[1]; pair[1] = t; return pair; }
trace(swap([1, 2]).join(""));
function sumAll() { var s = 0; for (var i = 0; i < arguments.length; i++) s += arguments[i]; return s; }
trace(sumAll(1, 2, 3, 4));
function Tally() { this.n = 0; }
Tally.prototype.add = function (k) { this.n += k; return this; };
trace(new Tally().add(2).add(3).n);
var shadow = "outer";
function shadowing() { var shadow = "inner"; return shadow; }
trace(shadowing() + " " + shadow);
function makeAdders() {
    var adders = [];
    for (var i = 1; i <= 3; i++) {
        adders.push(function (base) { return function (x) { return x + base; }; }(i * 10));
    }
    return adders;
}
var adders = makeAdders();
trace(adders[0](1) + adders[2](2));
var deep = function (n) { return n == 0 ? "done" : arguments.callee(n - 1); };
trace(deep(20));
