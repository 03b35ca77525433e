// `marblewick serve` as a child process: started on a free port, resolved
// with its address once it says where it serves.
import { spawn } from "node:child_process";

// Starts PROGRAM serve --port 0 ARGS...; resolves to { child, url }.
export function startServe(program, args, options = {}) {
  const child = spawn(program, ["serve", "--port", "0", ...args], options);
  const url = new Promise((resolve, reject) => {
    let seen = "";
    child.stdout.on("data", (data) => {
      seen += data;
      const match = /serving on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(seen);
      if (match) resolve(match[1]);
    });
    child.stderr.on("data", (data) => process.stderr.write(data));
    child.on("exit", (code) => reject(new Error("serve exited with " + code)));
    setTimeout(() => reject(new Error("serve did not start")), 20000);
  });
  return url.then((address) => ({ child, url: address }), (error) => {
    child.kill();
    throw error;
  });
}
