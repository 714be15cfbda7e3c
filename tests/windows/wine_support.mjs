// What the tests under Wine share: the Linux router simulator on loopback, running a program to its
// end with its output collected, and Windows paths for Linux ones.
import { spawn } from 'node:child_process';

// Starts the simulator on a free loopback port; resolves with it and its address, from its first line.
// It ends with this script, however the script ends: left running, it would hold CTest's output open.
export function startRouterSimulator(routerSim, password) {
  const sim = spawn(routerSim, ['--listen', '127.0.0.1:0', '--password', password, '--wireguard', '1'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  process.on('exit', () => sim.kill());
  return new Promise((resolve, reject) => {
    let text = '';
    sim.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(text);
      if (found) resolve({ sim, url: found[1] });
    });
    sim.on('exit', (code) => reject(new Error(`router-sim ended with ${code}: ${text}`)));
  });
}

// Runs a program to its end, `input` on its standard input; resolves with its exit status and what
// it wrote. A program that ends or closes its input before reading it all (wineserver --wait, which
// hands over to the running server) is no failure of the run: its status says how it ended.
export function run(program, args, env = process.env, input = '') {
  const child = spawn(program, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (chunk) => (out += chunk));
  child.stderr.on('data', (chunk) => (err += chunk));
  return new Promise((resolve, reject) => {
    child.stdin.on('error', (error) => {
      if (error.code !== 'EPIPE') reject(error);
    });
    child.stdin.end(input);
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, out, err }));
  });
}

// A Windows path for a Linux one: Wine shows the root as drive Z.
export const windowsPath = (path) => 'Z:' + path.replaceAll('/', '\\');
