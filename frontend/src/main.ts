import { mount } from 'svelte';
import PageShell from './components/PageShell.svelte';
import { holdSession } from './lib/bridge';
import { SETTLE_AFTER_MS, settleWhenAlone } from './lib/motion';
import { restWhileHidden } from './lib/visibility';
import './styles/global.css';

/** Tests shorten the quiet time after which the motions settle: `?settle-ms=300`. */
function settleAfterMs(): number {
  return Number(new URLSearchParams(location.search).get('settle-ms')) || SETTLE_AFTER_MS;
}

async function start() {
  // Development only: a pretend program behind the bridge when no real one is there.
  if (import.meta.env.DEV && !window.__mireloui) await import('../dev/fake-shell.js');
  restWhileHidden();
  void holdSession();
  mount(PageShell, { target: document.getElementById('app')! });
  settleWhenAlone({ settleAfterMs: settleAfterMs() });
}

void start();
