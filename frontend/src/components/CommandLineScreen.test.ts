import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { INTERFACES } from '../test/fakeBridge';
import { button, click, field, heading } from '../test/dom';
import { reactive } from '../test/reactive.svelte';
import type { RouteConfig } from '../lib/bridge';
import CommandLineScreen from './CommandLineScreen.svelte';

function openScreen(routeConfig: Partial<RouteConfig> = {}) {
  const props = {
    routerConfig: { url: 'http://192.168.1.1', login: 'admin', password: 'top-secret' },
    routeConfig: reactive({ interfaceId: '', batFiles: [], batUrls: [], ...routeConfig }),
    interfaces: INTERFACES,
    isLoadingInterfaces: false,
    onback: vi.fn(),
  };
  render(CommandLineScreen, props);
  return props;
}

const commandTexts = () => [...document.querySelectorAll('.command__text')].map((code) => code.textContent);
const status = () => screen.getByRole('status').textContent;

function clipboardThat(writeText: () => Promise<void>) {
  Object.defineProperty(navigator, 'clipboard', { value: { writeText: vi.fn(writeText) }, configurable: true });
  return navigator.clipboard.writeText as ReturnType<typeof vi.fn>;
}

describe('CommandLineScreen', () => {
  afterEach(() => {
    Reflect.deleteProperty(navigator, 'clipboard');
    Reflect.deleteProperty(document, 'execCommand');
  });

  it('tells what mirelo is and offers the router commands, without the password', () => {
    openScreen();
    expect(heading('Командная строка')).toBeTruthy();
    expect(heading(/Что такое mirelo/, 3)).toBeTruthy();
    expect(commandTexts()).toEqual([
      "mirelo --router='http://192.168.1.1' --login='admin' check",
      "mirelo --router='http://192.168.1.1' --login='admin' interfaces",
    ]);
    expect(document.body.textContent).not.toContain('top-secret');
    expect(screen.getByText(/появятся команды для его маршрутов/)).toBeTruthy();
  });

  it("choosing an interface here adds its route commands, with the route form's lists", async () => {
    const props = openScreen({ batUrls: ['https://example.org/a.bat'] });
    await fireEvent.change(field('ID интерфейса'), { target: { value: 'Wireguard0' } });
    expect(props.routeConfig.interfaceId).toBe('Wireguard0');
    expect(commandTexts()).toHaveLength(6);
    expect(commandTexts()[3]).toBe(
      "mirelo --router='http://192.168.1.1' --login='admin' routes add --interface='Wireguard0' 'https://example.org/a.bat'",
    );
  });

  it('copies a command and says so', async () => {
    const writeText = clipboardThat(() => Promise.resolve());
    openScreen({ interfaceId: 'Wireguard1' });
    await click('Копировать: Удалить все маршруты интерфейса');
    expect(writeText).toHaveBeenCalledWith("mirelo --router='http://192.168.1.1' --login='admin' routes delete --interface='Wireguard1'");
    expect(button('Копировать: Удалить все маршруты интерфейса').textContent).toContain('Скопировано');
    expect(button('Копировать: Проверить подключение к роутеру').textContent).toContain('Копировать');
    expect(status()).toBe('Команда скопирована');
  });

  it.each([
    ['falls back to the copy command where the clipboard is refused', true, 'Команда скопирована'],
    ['says when nothing could copy, and how to copy by hand', false, 'Не удалось скопировать: выделите команду и скопируйте её вручную.'],
  ])('%s', async (_case, copyCommandWorks, said) => {
    clipboardThat(() => Promise.reject(new DOMException('denied', 'NotAllowedError')));
    const execCommand = vi.fn(() => copyCommandWorks);
    Object.defineProperty(document, 'execCommand', { value: execCommand, configurable: true });
    openScreen();
    const copyButton = button('Копировать: Список WireGuard интерфейсов');
    copyButton.focus();
    await fireEvent.click(copyButton);
    await vi.waitFor(() => expect(status()).toBe(said));
    expect(execCommand).toHaveBeenCalledWith('copy');
    expect(document.activeElement).toBe(copyButton);
    expect(document.querySelectorAll('textarea')).toHaveLength(0);
  });

  it('goes back', async () => {
    const props = openScreen();
    await click('Назад');
    expect(props.onback).toHaveBeenCalledTimes(1);
  });
});
