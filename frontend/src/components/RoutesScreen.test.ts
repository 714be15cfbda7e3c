import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import * as bridge from '../test/fakeBridge';
import { button, click, dialog, field, heading } from '../test/dom';
import type { RouteConfig, WgInterface } from '../lib/bridge';
import { reactive } from '../test/reactive.svelte';
import RoutesScreen from './RoutesScreen.svelte';

vi.mock('../lib/bridge', () => import('../test/fakeBridge'));

interface Options {
  routeConfig?: Partial<RouteConfig>;
  interfaces?: WgInterface[];
  isLoadingInterfaces?: boolean;
}

function openScreen({ routeConfig = {}, interfaces = bridge.INTERFACES, isLoadingInterfaces = false }: Options = {}) {
  const props = reactive({
    routerConfig: { url: 'http://192.168.1.1', login: 'admin', password: 'secret' },
    routeConfig: { interfaceId: '', batFiles: [] as string[], batUrls: [] as string[], ...routeConfig },
    isProcessing: false,
    interfaces,
    isLoadingInterfaces,
    aggregate: false,
    budget: { on: false, maxRoutes: 1000 },
    onaddroutes: vi.fn(),
    onpreview: vi.fn(),
    ondeleteroutes: vi.fn(),
    onback: vi.fn(),
  });
  render(RoutesScreen, props);
  return props;
}

const selector = () => field('ID интерфейса') as unknown as HTMLSelectElement;
const routesMessage = () => screen.queryByText('Добавьте хотя бы один BAT файл или URL ссылку');
const rows = () => screen.queryAllByRole('listitem').map((row) => row.textContent?.replace('✕', '').trim());

async function typeUrl(text: string) {
  const box = screen.getByPlaceholderText('Введите URL...') as HTMLInputElement;
  await fireEvent.input(box, { target: { value: text } });
  await fireEvent.keyDown(box, { key: 'Enter' });
  return box;
}

async function submitAddForm() {
  await fireEvent.submit(button('Добавить маршруты').form!);
}

describe('route menu', () => {
  it('leads to both forms and back', async () => {
    const props = openScreen();
    await click('Добавить маршруты');
    expect(heading('Добавление маршрутов')).toBeTruthy();
    await click('Назад');
    await click('Удалить маршруты');
    expect(heading('Удаление маршрутов')).toBeTruthy();
    await click('Назад');
    await click('Назад');
    expect(props.onback).toHaveBeenCalledTimes(1);
  });
});

describe('AddRoutesForm', () => {
  it.each([
    ['nothing given', {}, { interface: true, routes: true }],
    ['a blank interface id and a URL', { interfaceId: '  ', batUrls: ['https://example.org/a.bat'] }, { interface: true, routes: false }],
    ['an interface but no sources', { interfaceId: 'Wireguard0' }, { interface: false, routes: true }],
  ])('refuses %s', async (_case, routeConfig, marks) => {
    const props = openScreen({ routeConfig });
    await click('Добавить маршруты');
    await submitAddForm();

    expect(props.onaddroutes).not.toHaveBeenCalled();
    expect(selector().getAttribute('aria-invalid')).toBe(String(marks.interface));
    expect(Boolean(routesMessage())).toBe(marks.routes);
  });

  it('submits with an interface and a source, leaving text in the URL box out', async () => {
    const props = openScreen({ routeConfig: { interfaceId: 'Wireguard0', batFiles: ['C:\\lists\\a.bat'] } });
    await click('Добавить маршруты');
    await fireEvent.input(screen.getByPlaceholderText('Введите URL...'), { target: { value: 'https://left.example/x.bat' } });
    await submitAddForm();

    expect(props.onaddroutes).toHaveBeenCalledTimes(1);
    expect(props.routeConfig.batUrls).toEqual([]);
  });

  it('adds URLs trimmed and once; a duplicate stays in the box', async () => {
    const props = openScreen();
    await click('Добавить маршруты');
    await submitAddForm();

    let box = await typeUrl('  https://example.org/list.bat  ');
    expect(props.routeConfig.batUrls).toEqual(['https://example.org/list.bat']);
    expect(box.value).toBe('');
    expect(routesMessage()).toBeNull();

    box = await typeUrl('https://example.org/list.bat');
    expect(props.routeConfig.batUrls).toHaveLength(1);
    expect(box.value).toBe('https://example.org/list.bat');

    await typeUrl('   ');
    await click('Добавить ссылку');
    expect(props.routeConfig.batUrls).toHaveLength(1);
    expect(props.onaddroutes).not.toHaveBeenCalled();
  });

  it('adds files once, shows their names and count, and removes a row by position', async () => {
    const props = openScreen();
    await click('Добавить маршруты');
    for (const path of ['C:\\lists\\a.bat', '/home/me/b.bat', 'C:\\lists\\a.bat', '']) {
      bridge.OpenBatFileDialog.mockResolvedValueOnce(path);
      await click('Добавить файл');
      await vi.waitFor(() => expect(bridge.OpenBatFileDialog).toHaveBeenCalled());
      await Promise.resolve();
    }
    expect(props.routeConfig.batFiles).toEqual(['C:\\lists\\a.bat', '/home/me/b.bat']);
    expect(rows()).toEqual(['📄 a.bat', '📄 b.bat']);
    expect(screen.getByLabelText('Файлов: 2')).toBeTruthy();

    await click('Убрать a.bat');
    expect(props.routeConfig.batFiles).toEqual(['/home/me/b.bat']);
  });

  it('clears the interface mark when an interface is chosen', async () => {
    const props = openScreen({ routeConfig: { batUrls: ['https://example.org/a.bat'] } });
    await click('Добавить маршруты');
    await submitAddForm();
    expect(selector().getAttribute('aria-invalid')).toBe('true');

    await fireEvent.change(selector(), { target: { value: 'Wireguard0' } });
    expect(props.routeConfig.interfaceId).toBe('Wireguard0');
    expect(selector().getAttribute('aria-invalid')).toBe('false');
  });
});

describe('interface selector', () => {
  it('lists the interfaces with their descriptions after the empty entry', async () => {
    openScreen();
    await click('Добавить маршруты');
    expect([...selector().options].map((option) => [option.value, option.text])).toEqual([
      ['', 'Выберите интерфейс'],
      ['PPPoE0', 'PPPoE0 - Провайдер'],
      ['Wireguard0', 'Wireguard0 - Дом'],
      ['Wireguard1', 'Wireguard1'],
    ]);
  });

  it('is disabled while the list loads', async () => {
    openScreen({ isLoadingInterfaces: true, interfaces: [] });
    await click('Добавить маршруты');
    expect(selector().disabled).toBe(true);
    expect(selector().options[0].text).toBe('Загрузка интерфейсов...');
  });

  it('shows nothing chosen for an id the list no longer has, keeps the id, and the add form still sends it', async () => {
    const props = openScreen({ routeConfig: { interfaceId: 'Wireguard9', batUrls: ['https://example.org/a.bat'] } });
    await click('Добавить маршруты');
    expect(selector().selectedIndex).toBe(-1);

    props.interfaces = bridge.INTERFACES.slice(0, 1);
    await vi.waitFor(() => expect(selector().options).toHaveLength(2));
    await vi.waitFor(() => expect(selector().selectedIndex).toBe(-1));
    expect(props.routeConfig.interfaceId).toBe('Wireguard9');

    await submitAddForm();
    expect(props.onaddroutes).toHaveBeenCalledTimes(1);
  });
});

describe('delete form', () => {
  it('needs a choice before it asks, and then names the interface', async () => {
    const props = openScreen();
    await click('Удалить маршруты');
    expect(selector().required).toBe(true);
    expect(selector().checkValidity()).toBe(false);

    await fireEvent.change(selector(), { target: { value: 'Wireguard0' } });
    await click('Удалить маршруты');
    expect(dialog()?.textContent).toContain('Вы уверены, что хотите удалить все пользовательские маршруты для интерфейса "Wireguard0"?');
    expect(props.ondeleteroutes).not.toHaveBeenCalled();

    await click('Удалить');
    expect(dialog()).toBeNull();
    expect(props.ondeleteroutes).toHaveBeenCalledTimes(1);
  });

  it('a stale id leaves the required selector unfilled', async () => {
    openScreen({ routeConfig: { interfaceId: 'Wireguard9' } });
    await click('Удалить маршруты');
    expect(selector().checkValidity()).toBe(false);
  });

  it('cancelling the confirmation deletes nothing, keeps the form and gives the focus back', async () => {
    const props = openScreen({ routeConfig: { interfaceId: 'Wireguard0' } });
    await click('Удалить маршруты');
    const submit = button('Удалить маршруты');
    submit.focus();
    await fireEvent.click(submit);
    expect(document.activeElement).toBe(button('Отмена'));

    await fireEvent.keyDown(button('Отмена'), { key: 'Escape' });
    expect(dialog()).toBeNull();
    expect(props.ondeleteroutes).not.toHaveBeenCalled();
    expect(heading('Удаление маршрутов')).toBeTruthy();
    expect(document.activeElement).toBe(submit);
  });
});

describe('route lists as a whole', () => {
  it('the add form previews by its own button, the sync form only previews', async () => {
    const props = openScreen({ routeConfig: { interfaceId: 'Wireguard0', batUrls: ['https://example.org/a.bat'] } });
    await click('Добавить маршруты');
    await click('Предпросмотр');
    expect(props.onpreview).toHaveBeenCalledWith('add');
    expect(props.onaddroutes).not.toHaveBeenCalled();

    await click('Назад');
    await click('Синхронизировать маршруты');
    expect(heading('Синхронизация маршрутов')).toBeTruthy();
    await fireEvent.click(field('Точная агрегация'));
    expect(props.aggregate).toBe(true);
    await click('Показать изменения');
    expect(props.onpreview).toHaveBeenLastCalledWith('sync');
  });

  it.each([
    ['the budget count', () => screen.getByRole('spinbutton', { name: 'Не больше N маршрутов' })],
    ['the budget box', () => field('Не больше')],
    ['the aggregation box', () => field('Точная агрегация')],
  ])('Enter in %s of the add form opens the preview and adds nothing', async (_case, control) => {
    const props = openScreen({ routeConfig: { interfaceId: 'Wireguard0', batUrls: ['https://example.org/a.bat'] } });
    props.budget.on = true;
    await click('Добавить маршруты');
    const pressed = await fireEvent.keyDown(control(), { key: 'Enter' });
    expect(pressed).toBe(false);
    expect(props.onpreview).toHaveBeenCalledWith('add');
    expect(props.onaddroutes).not.toHaveBeenCalled();
  });

  it('the sync form marks a missing interface and missing lists', async () => {
    const props = openScreen();
    await click('Синхронизировать маршруты');
    await click('Показать изменения');
    expect(props.onpreview).not.toHaveBeenCalled();
    expect(selector().getAttribute('aria-invalid')).toBe('true');
    expect(routesMessage()).toBeTruthy();
  });
});
