import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import * as bridge from '../test/fakeBridge';
import { button, click, field, type } from '../test/dom';
import { BridgeError, type RouterConfig } from '../lib/bridge';
import { ROUTER_MODE_TEXT } from '../lib/text';
import ConnectionDialog from './ConnectionDialog.svelte';

vi.mock('../lib/bridge', () => import('../test/fakeBridge'));

function openDialog(routerConfig: RouterConfig = { url: 'http://192.168.1.1', login: 'admin', password: '' }) {
  const onproceed = vi.fn();
  const oncancel = vi.fn();
  render(ConnectionDialog, { routerConfig, actionTitle: 'Управление маршрутами', actionIcon: '🛣️', onproceed, oncancel });
  return { routerConfig, onproceed, oncancel };
}

const invalidFields = () => ['URL роутера', 'Логин', 'Пароль'].filter((label) => field(label).getAttribute('aria-invalid') === 'true');

describe('ConnectionDialog', () => {
  it('names the waiting action', () => {
    openDialog();
    expect(screen.getByText('Для выполнения действия "Управление маршрутами" необходимо подключение к роутеру')).toBeTruthy();
  });

  it.each([
    ['the first opening (empty password)', { url: 'http://192.168.1.1', login: 'admin', password: '' }, ['Пароль']],
    ['fields of blanks', { url: '   ', login: ' ', password: 'secret' }, ['URL роутера', 'Логин']],
    ['all fields empty', { url: '', login: '', password: '' }, ['URL роутера', 'Логин', 'Пароль']],
  ])('marks empty fields on %s and calls nothing', async (_case, config, marked) => {
    openDialog(config);
    await click('Подключиться');
    expect(invalidFields()).toEqual(marked);
    expect(bridge.TestRouterConnection).not.toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('Enter in a field sends the form: the checks of the connect button, one test at a time, none once connected', async () => {
    vi.useFakeTimers();
    openDialog();
    const form = field('Пароль').form!;
    await fireEvent.submit(form);
    expect(invalidFields()).toEqual(['Пароль']);
    expect(bridge.TestRouterConnection).not.toHaveBeenCalled();

    await type('Пароль', 'secret');
    const test = bridge.pending<void>();
    bridge.TestRouterConnection.mockReturnValueOnce(test.promise);
    await fireEvent.submit(form);
    await fireEvent.submit(form);
    expect(bridge.TestRouterConnection).toHaveBeenCalledTimes(1);

    test.resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(button('Подключено').disabled).toBe(true);
    await fireEvent.submit(form);
    expect(bridge.TestRouterConnection).toHaveBeenCalledTimes(1);
  });

  it('clears the mark of the field being edited only', async () => {
    openDialog({ url: '', login: '', password: '' });
    await click('Подключиться');
    await type('Логин', 'admin');
    expect(invalidFields()).toEqual(['URL роутера', 'Пароль']);
  });

  it('shows a failed test in Russian and removes it on the next edit', async () => {
    const { onproceed } = openDialog({ url: 'http://192.168.1.1', login: 'admin', password: 'secret' });
    bridge.TestRouterConnection.mockRejectedValueOnce(new BridgeError('ошибка авторизации: router is not in router mode'));

    await click('Подключиться');
    expect(screen.getByRole('alert').textContent).toContain(ROUTER_MODE_TEXT);
    expect(button('Подключиться').disabled).toBe(false);

    await type('Пароль', 'secret2');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(onproceed).not.toHaveBeenCalled();
  });

  it('sends the fields as typed, then proceeds one second after success', async () => {
    vi.useFakeTimers();
    const { onproceed } = openDialog({ url: ' http://10.0.0.1 ', login: 'admin', password: 'p w' });
    const test = bridge.pending<void>();
    bridge.TestRouterConnection.mockReturnValueOnce(test.promise);

    await click('Подключиться');
    expect(button('Проверка...').disabled).toBe(true);
    expect(bridge.TestRouterConnection).toHaveBeenCalledWith({ url: ' http://10.0.0.1 ', login: 'admin', password: 'p w' });

    test.resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.getByRole('status').textContent).toContain('Соединение установлено успешно!');
    expect(button('Подключено').disabled).toBe(true);

    await vi.advanceTimersByTimeAsync(999);
    expect(onproceed).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(onproceed).toHaveBeenCalledTimes(1);
  });

  it('an edit in the second after success enables connect again, and the dialog still proceeds', async () => {
    vi.useFakeTimers();
    const { onproceed } = openDialog({ url: 'http://192.168.1.1', login: 'admin', password: 'secret' });

    await click('Подключиться');
    await type('URL роутера', 'http://192.168.1.2');
    expect(screen.queryByRole('status')).toBeNull();
    expect(button('Подключиться').disabled).toBe(false);

    await vi.advanceTimersByTimeAsync(1000);
    expect(onproceed).toHaveBeenCalledTimes(1);
  });

  it('edits change the page record at once', async () => {
    const { routerConfig } = openDialog();
    await type('Пароль', 'typed');
    expect(routerConfig.password).toBe('typed');
  });

  it.each([
    ['"Отмена"', () => click('Отмена')],
    ['Escape inside the dialog', () => fireEvent.keyDown(field('Логин'), { key: 'Escape' })],
    [
      'a click on the dimmed layer',
      async () => {
        const layer = screen.getByRole('dialog').parentElement!;
        await fireEvent.pointerDown(layer);
        await fireEvent.click(layer);
      },
    ],
  ])('%s cancels', async (_case, act) => {
    const { oncancel } = openDialog();
    await act();
    expect(oncancel).toHaveBeenCalledTimes(1);
  });

  it('a click inside the panel does not cancel', async () => {
    const { oncancel } = openDialog();
    const panel = screen.getByRole('dialog');
    await fireEvent.pointerDown(panel);
    await fireEvent.click(panel);
    expect(oncancel).not.toHaveBeenCalled();
  });

  it('keeps Tab inside the dialog, starting at the address field', async () => {
    openDialog();
    expect(document.activeElement).toBe(field('URL роутера'));

    const connect = button('Подключиться');
    connect.focus();
    await fireEvent.keyDown(connect, { key: 'Tab' });
    expect(screen.getByRole('dialog').contains(document.activeElement)).toBe(true);
    expect(document.activeElement).not.toBe(connect);
  });
});

describe('ConnectionDialog with saved routers', () => {
  const HOME = { name: 'Дача', url: 'http://10.0.0.1', login: 'admin', passwordStored: true, lastUsed: true };
  const OFFICE = { name: 'Офис', url: 'https://office.example', login: 'ops', passwordStored: false, lastUsed: false };

  async function openWithSaved(keyringNote = '') {
    bridge.ListSavedRouters.mockResolvedValue({ routers: [HOME, OFFICE], keyringNote });
    const opened = openDialog();
    await screen.findByRole('list', { name: 'Сохраненные роутеры' });
    return opened;
  }

  it('connects a picked router on the program side and proceeds with its name', async () => {
    vi.useFakeTimers();
    const { routerConfig, onproceed } = await openWithSaved();

    await click(/^Дача/);
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.ConnectSavedRouter).toHaveBeenCalledWith('Дача');
    expect(bridge.TestRouterConnection).not.toHaveBeenCalled();
    expect(screen.getByRole('status').textContent).toContain('Подключено к роутеру "Дача"');
    expect(routerConfig).toEqual({ url: 'http://10.0.0.1', login: 'admin', password: '' });

    await vi.advanceTimersByTimeAsync(1000);
    expect(onproceed).toHaveBeenCalledWith('Дача');
  });

  it('asks for the password of a router without a stored one, with what the keyring said', async () => {
    const { routerConfig, onproceed } = await openWithSaved();
    bridge.ConnectSavedRouter.mockResolvedValueOnce({
      passwordStored: false,
      note: 'хранилище паролей недоступно (locked); введите пароль',
    });

    await click(/^Офис/);
    expect(await screen.findByRole('alert')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toContain('хранилище паролей недоступно (locked)');
    expect(screen.getByRole('alert').textContent).toContain('Введите пароль от роутера "Офис"');
    expect(routerConfig).toEqual({ url: 'https://office.example', login: 'ops', password: '' });
    expect(field('Пароль').getAttribute('aria-invalid')).toBe('true');
    expect(onproceed).not.toHaveBeenCalled();
  });

  it('saves the router entered after it connected, and tells when its password was not kept', async () => {
    vi.useFakeTimers();
    const { onproceed } = openDialog({ url: 'http://10.0.0.2', login: 'admin', password: 'secret' });
    await vi.advanceTimersByTimeAsync(0);
    expect(field('Запомнить пароль').disabled).toBe(true);
    await type('Сохранить как', ' Родители ');
    expect(field('Запомнить пароль').checked).toBe(true);
    bridge.SaveRouter.mockResolvedValueOnce({ passwordStored: false, note: 'роутер сохранен без пароля' });

    await click('Подключиться');
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.SaveRouter).toHaveBeenCalledWith({
      url: 'http://10.0.0.2',
      login: 'admin',
      password: 'secret',
      name: 'Родители',
      rememberPassword: true,
    });
    expect(screen.getByRole('status').textContent).toContain('роутер сохранен без пароля');
    await vi.advanceTimersByTimeAsync(1000);
    expect(onproceed).toHaveBeenCalledWith('Родители');
  });

  it('saves nothing without a name, and nothing when the connection failed', async () => {
    openDialog({ url: 'http://10.0.0.2', login: 'admin', password: 'secret' });
    await type('Сохранить как', 'Дом');
    bridge.TestRouterConnection.mockRejectedValueOnce(new BridgeError('ошибка авторизации: wrong'));
    await click('Подключиться');
    expect(await screen.findByRole('alert')).toBeTruthy();

    await type('Сохранить как', '  ');
    await click('Подключиться');
    expect(await screen.findByRole('status')).toBeTruthy();
    expect(bridge.TestRouterConnection).toHaveBeenCalledTimes(2);
    expect(bridge.SaveRouter).not.toHaveBeenCalled();
  });

  it('renames with Enter, leaves the name with Escape, and forgets only after the question', async () => {
    await openWithSaved();

    await click('Переименовать Дача');
    await fireEvent.input(screen.getByRole('textbox', { name: 'Новое имя роутера Дача' }), { target: { value: 'Дом' } });
    await fireEvent.keyDown(screen.getByRole('textbox', { name: 'Новое имя роутера Дача' }), { key: 'Enter' });
    expect(bridge.RenameSavedRouter).toHaveBeenCalledWith('Дача', 'Дом');

    await click('Переименовать Офис');
    await fireEvent.keyDown(screen.getByRole('textbox', { name: 'Новое имя роутера Офис' }), { key: 'Escape' });
    expect(bridge.RenameSavedRouter).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('textbox', { name: 'Новое имя роутера Офис' })).toBeNull();

    await click('Забыть Офис');
    expect(bridge.ForgetSavedRouter).not.toHaveBeenCalled();
    await click(/Забыть$/);
    expect(bridge.ForgetSavedRouter).toHaveBeenCalledWith('Офис');
    expect(bridge.ListSavedRouters).toHaveBeenCalledTimes(3);
  });
});
