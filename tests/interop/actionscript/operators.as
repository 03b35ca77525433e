// versions: 6 7 8
// Arithmetic, comparison, logical, bitwise and assignment operators.
var a = 7, b = 2;
trace(a + b); trace(a - b); trace(a * b); trace(a / b); trace(a % b);
trace(-a); trace(+"3" + 1); trace("3" + 1); trace(1 + 2 + "3");
trace(a > b); trace(a < b); trace(a >= 7); trace(a <= 6); trace(a == 7); trace(a != 7);
trace(a === 7); trace(a !== "7"); trace(null == undefined); trace(null === undefined);
trace(a > b && "both"); trace(0 && "never"); trace("" || "empty"); trace(a || "never");
trace(!a); trace(!0); trace(!!1);
trace(5 & 3); trace(5 | 3); trace(5 ^ 3); trace(~5); trace(1 << 10); trace(-16 >> 2); trace(-16 >>> 28);
trace(a > 5 ? "big" : "small"); trace(a > 50 ? "big" : a > 5 ? "middle" : "small");
var c = 10;
c += 5; trace(c); c -= 3; trace(c); c *= 2; trace(c); c /= 4; trace(c); c %= 4; trace(c);
c = 6; c <<= 2; trace(c); c >>= 1; trace(c); c |= 1; trace(c); c &= 5; trace(c); c ^= 7; trace(c);
c = -8; c >>>= 29; trace(c);
var n = 1;
trace(n++); trace(n); trace(++n); trace(n--); trace(--n);
var o = {v: 1};
trace(o.v++); trace(++o.v); trace(o["v"]--); trace(o.v);
o.v += 10; o["v"] *= 2; trace(o.v);
var arr = [5, 6];
arr[1] += 4; arr[0]++; trace(arr);
trace(typeof a); trace(typeof "s"); trace(typeof o); trace(typeof undefinedName); trace(typeof true);
trace(void 0 == undefined);
var x = (1, 2, 3); trace(x);
var s = "ab"; s += "cd"; trace(s);
trace(10 / 4); trace(2 * 0.5); trace(1 / 8);
trace("v" in o); trace("w" in o); trace(0 in arr);
