import { mount } from 'svelte';
import PageShell from './components/PageShell.svelte';
import { restWhileHidden } from './lib/visibility';
import './styles/global.css';

async function start() {
  // Development only: a pretend program behind the bridge when no real one is there.
  if (import.meta.env.DEV && !window.__mireloui) await import('../dev/fake-shell.js');
  restWhileHidden();
  mount(PageShell, { target: document.getElementById('app')! });
}

void start();
