// versions: 7 8
// expect: blob of area 0
// expect: square of area 9
// expect: 2
// expect: true
// expect: true
// expect: true
// expect: name,side
// AS2 classes: members, statics, a constructor calling super, extends, implements.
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
