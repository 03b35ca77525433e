// versions: 7 8
// expect: blob of area 0
// expect: square of area 9
// expect: 2
// expect: true
// expect: true
// expect: true
// expect: name,side
// expect: 212
// expect: 0
// expect: 273
// expect: 273
// AS2 classes: members, statics, a constructor calling super, extends, implements,
// and properties with a getter and a setter (a property without a setter keeps its value).
class Shape {
    var name:String = "shape";
    static var count:Number = 0;
    function Shape(n:String) { name = n; count++; }
    function area():Number { return 0; }
    function describe():String { return name + " of area " + area(); }
    static function made():Number { return count; }
}
class Square extends Shape implements Sized {
    var side:Number;
    function Square(s:Number) { super("square"); side = s; }
    function area():Number { return side * side; }
    function size() { return side; }
}
interface Sized { function size():Number; }
var a = new Shape("blob");
var b = new Square(3);
trace(a.describe());
trace(b.describe());
trace(Shape.made());
trace(b instanceof Shape);
trace(b instanceof Square);
trace(b instanceof Sized);
var keys = [];
for (var k in b) keys.push(k);
keys.sort();
trace(keys.join(","));
class Temperature {
    private var celsius:Number = 0;
    function Temperature(c:Number) { celsius = c; }
    function get fahrenheit():Number { return celsius * 9 / 5 + 32; }
    function set fahrenheit(f:Number):Void { celsius = (f - 32) * 5 / 9; }
    function get kelvin():Number { return celsius + 273; }
}
var t = new Temperature(100);
trace(t.fahrenheit);
t.fahrenheit = 32;
trace(t.celsius);
trace(t.kelvin);
t.kelvin = 5;
trace(t.kelvin);
